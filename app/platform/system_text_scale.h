#pragma once

// The operating system's text size setting, as a factor of the normal size (1 at 100 %): the
// user's choice in Windows' Accessibility > Text size, or GNOME's text-scaling-factor. The
// application scales its text by it and lays screens out for it (see ui/appearance/text_scale).

#include <QObject>
#include <QVariant>

#include <memory>

namespace mirun {

class SystemTextScale : public QObject {
    Q_OBJECT

public:
    // The setting as read when the reader was made, or as last changed.
    qreal factor() const { return m_factor; }

    // The reader for the platform this build runs on; 1 where the platform has no setting.
    static std::unique_ptr<SystemTextScale> createNative();

    // Settings outside these bounds are damaged or foreign and read as the normal size.
    static constexpr qreal smallest = 0.5;
    static constexpr qreal largest = 3.0;
    // A factor read from a setting, or 1 when it is missing, not a number or out of bounds.
    static qreal sane(qreal factor);

signals:
    void changed(qreal factor);

protected:
    explicit SystemTextScale(qreal factor)
        : m_factor(sane(factor))
    {}
    void setFactor(qreal factor);

private:
    qreal m_factor;
};

// Windows keeps the size as a percentage, "TextScaleFactor" from 100 to 225; missing means 100.
qreal textScaleFromWindowsPercent(const QVariant& percent);

} // namespace mirun
