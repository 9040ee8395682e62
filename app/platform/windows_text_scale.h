#pragma once

#include "platform/system_text_scale.h"

#ifdef _WIN32

#include <QAbstractNativeEventFilter>

namespace mirun {

// Windows' Accessibility > Text size, kept as "TextScaleFactor" (100 to 225) under
// HKCU\SOFTWARE\Microsoft\Accessibility. Windows announces a change with WM_SETTINGCHANGE
// to every top-level window, which is when it is read again.
class WindowsTextScale : public SystemTextScale, private QAbstractNativeEventFilter {
    Q_OBJECT

public:
    WindowsTextScale();
    ~WindowsTextScale() override;

private:
    static qreal read();
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
};

} // namespace mirun

#endif
