#pragma once

// The open-source licences shown on the licence page. Sources are registered at start-up;
// each entry's text is read only when the page asks for it.

#include <QList>
#include <QString>

#include <functional>

namespace mirun::ui {

struct LicenseEntry {
    QString package;
    std::function<QString()> text;
};

class LicenseRegistry {
public:
    using Source = std::function<QList<LicenseEntry>()>;

    static void addSource(Source source);
    // Every entry of every source, in the order of registration.
    static QList<LicenseEntry> entries();
    static void reset();
};

// Reads a bundled asset (for example "assets/fonts/OFL.txt") as UTF-8; empty when missing.
QString readAssetText(const QString& path);

// The licences of the bundled fonts: "IBM Plex Mono" (OFL), "Roboto" and "Material Icons"
// (Apache 2.0).
void registerFontLicenses();

} // namespace mirun::ui
