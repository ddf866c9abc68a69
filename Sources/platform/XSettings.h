#pragma once

#include <QByteArray>

#include <optional>

// Reading the value of an _XSETTINGS_SETTINGS property (the desktop's shared preferences
// on X11, see WindowSystem::xsettings()). Each lookup answers nothing when the data does
// not hold the setting, holds it with another type, or is malformed.
namespace XSettings {

std::optional<int> integer(const QByteArray& data, const QByteArray& name);
std::optional<QByteArray> string(const QByteArray& data, const QByteArray& name);

} // namespace XSettings
