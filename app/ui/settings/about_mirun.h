#pragma once

// The "About" page: the brand panel, the version and maker, and the way to the open-source
// licences of everything the program links or bundles.

#include <QWidget>

namespace mirun::ui {

class BrandPanel;
class LinkRow;

class AboutMirun : public QWidget {
    Q_OBJECT

public:
    static inline const QString version = QStringLiteral("1.0.7");
    static inline const QString developer = QStringLiteral("Perenna");
    static inline const QString licensesTitle = QStringLiteral("Open-source licenses");

    explicit AboutMirun(QWidget* parent = nullptr);

    BrandPanel* brandPanel() const { return m_panel; }
    LinkRow* licensesRow() const { return m_licenses; }

private:
    BrandPanel* m_panel;
    LinkRow* m_licenses;
};

// The licence page: the application's name, version and symbol, then one row per registered
// package that opens its licence text.
class LicensesPage : public QWidget {
    Q_OBJECT

public:
    static constexpr int iconWidth = 48;
    static constexpr int iconMargin = 12;

    explicit LicensesPage(QWidget* parent = nullptr);
};

// Opens the licence page above `context`.
void openLicenses(QWidget* context);

} // namespace mirun::ui
