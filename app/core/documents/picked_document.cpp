#include "core/documents/picked_document.h"

#include <QFile>

namespace mirun {

void PickedDocument::release() const
{
    if (temporary && QFile::exists(file))
        QFile::remove(file);
}

} // namespace mirun
