/*
 * Assembles the version, build date and build id strings from the constants below and the
 * compiler's date macros.
 */
#include "core/Version.h"

namespace {

const char* const versionMajor = "3";
const char* const versionMinor = "0";
const char* const versionPatch = "3";
const char* const versionBuild = "0";
const char* const versionTag = "\"devel\"";
const char* const buildId = "";

} // namespace

std::string versionString()
{
    // Gives 3.0.3 build 0, followed by a dash and the tag with its own quotation marks.
    std::string text = std::string(versionMajor) + "." + versionMinor + "." + versionPatch + " build " + versionBuild;
    const std::string tag = versionTag;
    if (!tag.empty()) {
        text += " - " + tag;
    }
    return text;
}

std::string buildDateString() { return std::string(__DATE__) + " " + __TIME__; }

std::string buildIdString() { return buildId; }
