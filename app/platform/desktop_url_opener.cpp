#include "platform/desktop_url_opener.h"

#include <QDesktopServices>

namespace mirun {

QCoro::Task<bool> DesktopUrlOpener::open(QUrl url)
{
    // Only web pages: a URL from elsewhere must not start arbitrary handlers.
    if (!url.isValid() ||
        (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        co_return false;
    co_return QDesktopServices::openUrl(url);
}

} // namespace mirun
