#include "core/Banner.h"

#include <iomanip>

std::string frameLine(char fill) { return "::" + std::string(75, fill) + "::"; }

void printBannerLine(const std::string& title, std::ostream& out)
{
    // The left adjustment stays on the stream on purpose: later padded output relies on it.
    out << ":: " << std::left << std::setw(74) << title << "::" << std::endl;
}

void printBanner(const std::string& title, std::ostream& out)
{
    out << std::endl << std::endl;
    out << frameLine('=') << std::endl;
    printBannerLine(title, out);
    out << frameLine('=') << std::endl << std::endl << std::endl;
}

void printKernelErrorLine(const std::string& text, std::ostream& out)
{
    out << "error: caught exception in main kernel "
        << "(" << text << ")" << std::endl;
}
