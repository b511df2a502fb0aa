#pragma once

#include <string>

// Why a device could not be opened, in words a user can act on. `error` is
// the errno of the failed call; 0 when the device refused the line settings.
std::string OpenFailureText(int error, const std::string& path);
