/*
 * Tunes the allocator before the application starts, then runs it.
 */
#include "app/Application.h"
#include "platform/core/Allocator.h"

int main(int argc, char* argv[])
{
    davu::tuneAllocator();
    return davu::runApplication(argc, argv);
}
