#pragma once
#include "pch_core.h"
#include <QtGui/QPainter>
#include <QtWidgets/QWidget>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QLayout>
