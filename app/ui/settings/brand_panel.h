#pragma once

#include <QWidget>

namespace mirun::ui {

// The About page's brand panel: the brand backdrop with the symbol, the word mark and the line
// "SSH Terminal & SFTP" over it. Every size scales with the panel's width (360 wide is 1,
// clamped to 0.75..1.3). Screen readers see one element with one label.
class BrandPanel : public QWidget {
    Q_OBJECT

public:
    static inline const QString tagline = QStringLiteral("SSH Terminal & SFTP");
    static inline const QString label = QStringLiteral("Mirun \u2013 SSH Terminal & SFTP");

    explicit BrandPanel(QWidget* parent = nullptr);

    // The scale for a panel `width` wide.
    static qreal scaleFor(qreal width);
    qreal scale() const { return scaleFor(width()); }

    // Where the parts go in a panel `width` wide, for painting and for tests.
    struct Layout {
        qreal scale;
        QRectF symbol;
        QRectF wordmark;
        QRectF tagline;
        qreal taglineFontSize;
        qreal height;
    };
    static Layout layoutFor(qreal width);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace mirun::ui
