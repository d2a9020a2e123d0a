#pragma once

#include <ostream>
#include <string>

// The framed console heading used by the entry point, the tasks and the simple sweeper.
void printBanner(const std::string& title, std::ostream& out);
void printBannerLine(const std::string& title, std::ostream& out);

// The full-width frame of a console heading: "::", 75 times fill, "::".
std::string frameLine(char fill);

// The kernel's error line: "error: caught exception in main kernel (" text ")".
void printKernelErrorLine(const std::string& text, std::ostream& out);
