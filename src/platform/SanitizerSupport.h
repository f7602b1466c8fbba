#pragma once

// Sanitizer builds only: keeps the GL driver libraries loaded until the
// process ends. SDL and the GL loader unload them when video stops, and the
// leak checker cannot attribute what a driver kept once its library is gone,
// so its reports could neither be read nor suppressed. Does nothing in a
// normal build.
namespace platform {
void PinGraphicsDrivers();
}
