#pragma once

namespace app {

// The engine's version, the project version of the build ("0.1").
const char* Version();

}  // namespace app
