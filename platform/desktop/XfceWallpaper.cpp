/*
 * Sets the XFCE wallpaper through the xfconf-query program. Set lists the xfce4-desktop channel,
 * keeps the last-image properties that LastImageProperties finds in that listing, and writes the
 * path into each of them.
 */
#include "platform/desktop/WallpaperBackends.h"
#include "platform/rtl/LastError.h"

#include <algorithm>
#include <sstream>

namespace velvane {

namespace {

const String channel = "xfce4-desktop";

bool IsLastImage(const String& property)
{
    static const String prefix = "/backdrop/", suffix = "/last-image";
    // The length test requires something between prefix and suffix, and any byte below space
    // rejects the line. Example: "/backdrop/screen0/monitor0/workspace0/last-image" passes, while
    // "/backdrop/last-image" (20 characters, not over 21) does not.
    return property.size() > prefix.size() + suffix.size() && property.starts_with(prefix) &&
           property.ends_with(suffix) &&
           std::none_of(property.begin(), property.end(), [](char c) { return static_cast<unsigned char>(c) < ' '; });
}

} // namespace

std::vector<String> XfceWallpaper::LastImageProperties(const String& listing)
{
    std::vector<String> properties;
    std::istringstream lines(listing);
    String property;
    while (std::getline(lines, property)) {
        // getline splits on LF only, so a CR LF listing leaves a trailing CR that IsLastImage
        // would reject.
        if (!property.empty() && property.back() == '\r') property.pop_back();
        if (IsLastImage(property)) properties.push_back(property);
    }
    return properties;
}

bool XfceWallpaper::Set(const String& path)
{
    String listing;
    const int listed = calls_.RunProgram("xfconf-query", {"-c", channel, "-l"}, &listing);
    if (listed != 0) {
        SetLastError(listed < 0 ? ERROR_NOT_SUPPORTED : ERROR_GEN_FAILURE);
        return false;
    }
    const std::vector<String> properties = LastImageProperties(listing);
    bool ok = true;
    for (const String& property : properties)
        ok = calls_.RunProgram("xfconf-query", {"-c", channel, "-p", property, "-s", path}) == 0 && ok;
    // No monitor to set means the desktop would not show it.
    if (properties.empty() || !ok) {
        SetLastError(ERROR_GEN_FAILURE);
        return false;
    }
    return true;
}

} // namespace velvane
