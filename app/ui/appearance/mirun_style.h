#pragma once

#include <QProxyStyle>

namespace mirun::ui {

// Fusion with the theme's component rules where a stylesheet cannot express them: filled
// text inputs with a 1.0 outline that turns into a 1.5 accent border on focus (or the error
// colour while the widget's "invalid" property is set), check boxes that read on dark panels
// with a ring for the keyboard focus, no dotted focus rectangles.
class MirunStyle : public QProxyStyle {
    Q_OBJECT

public:
    MirunStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget = nullptr) const override;

private:
    void drawCheckBox(const QStyleOption* option, QPainter* painter) const;
};

} // namespace mirun::ui
