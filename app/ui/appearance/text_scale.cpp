#include "ui/appearance/text_scale.h"

#include <QApplication>
#include <QFontInfo>

namespace mirun::ui {

qreal textScaleFor(int applicationTextPixels)
{
    constexpr qreal themeTextPixels = 14;
    return applicationTextPixels > 0 ? applicationTextPixels / themeTextPixels : 1.0;
}

qreal applicationTextScale()
{
    return textScaleFor(QFontInfo(QApplication::font()).pixelSize());
}

} // namespace mirun::ui
