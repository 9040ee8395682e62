#include "ui/connection_guide/connection_guide.h"

#include "ui/common/app_bar_page.h"
#include "ui/common/navigator.h"

namespace mirun::ui {

void openConnectionGuide(QWidget* context)
{
    if (Navigator* navigator = Navigator::of(context))
        navigator->push(new PlaceholderPage(QStringLiteral("Connection guide"), QString()));
}

} // namespace mirun::ui
