/*
 * Declares the functions that return the version, build date and build id.
 */
#pragma once

#include <string>

std::string versionString();
std::string buildDateString();
std::string buildIdString();
