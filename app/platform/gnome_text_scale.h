#pragma once

#include "platform/system_text_scale.h"

#ifndef _WIN32

typedef struct _GSettings GSettings;

namespace mirun {

// GNOME's org.gnome.desktop.interface text-scaling-factor through GSettings, followed while
// the program runs (Qt's event loop runs GLib's on Linux). Other desktops, and machines
// without the GNOME schemas, read as 1.
class GnomeTextScale : public SystemTextScale {
    Q_OBJECT

public:
    GnomeTextScale();
    ~GnomeTextScale() override;

private:
    static qreal read(GSettings* settings);
    static void settingChanged(GSettings* settings, const char* key, void* self);

    GSettings* m_settings = nullptr;
    unsigned long m_handler = 0;
};

} // namespace mirun

#endif
