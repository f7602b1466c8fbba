#pragma once

// The program entry of the engine: start-up, main loop, shutdown. Returns
// the process exit code.
int RunEngine(int argc, char** argv);
