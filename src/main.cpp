#include "app/Application.h"

int main(int argc, char* argv[])
{
    return davu::runApplication(argc, argv);
}
