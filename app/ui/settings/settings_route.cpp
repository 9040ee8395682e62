#include "ui/settings/settings_route.h"

#include "ui/appearance/app_theme.h"
#include "ui/common/app_bar_page.h"
#include "ui/common/navigator.h"
#include "ui/connection_guide/page_column.h"

#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace mirun::ui {

namespace {

// A full page that paints its own opaque background, so nothing below it in the navigator
// shows through, even for the moment a page that was left is still there.
class RoutePage : public AppBarPage {
public:
    using AppBarPage::AppBarPage;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor::fromRgba(appTheme().palette.background));
    }
};

} // namespace

AppBarPage* opaquePage(const QString& title)
{
    return new RoutePage(title);
}

AppBarPage* _page(QWidget* context, const QString& title, QWidget* body)
{
    Navigator* navigator = Navigator::of(context);
    if (!navigator) {
        delete body;
        return nullptr;
    }
    AppBarPage* page = opaquePage(title);
    page->setObjectName(QStringLiteral("settingsRoute"));
    QScrollArea* scroll = centredScrollColumn(body, settingsColumnWidth, QMargins(20, 8, 20, 24));
    scroll->setObjectName(QStringLiteral("settingsRouteScroll"));
    page->body()->addWidget(scroll, 1);
    navigator->push(page);
    return page;
}

} // namespace mirun::ui
