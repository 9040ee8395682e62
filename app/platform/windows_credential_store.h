#pragma once

#include "core/storage/secure_store.h"

#include <QtGlobal>

namespace mirun {

// The secure store on the Windows Credential Manager: one generic credential per entry, named
// service + "/" + key, holding the value's UTF-8 bytes. A credential holds at most
// maxValueBytes; ChunkedSecureStore splits larger values. Only the signed-in user can read
// these credentials.
class WindowsCredentialStore : public SecureStore {
public:
    // The Windows SDK's CRED_MAX_CREDENTIAL_BLOB_SIZE (5 * 512). mingw-w64's wincred.h says 512,
    // which is the limit of older Windows versions, so the value is our own.
    static constexpr qsizetype maxValueBytes = 5 * 512;

    explicit WindowsCredentialStore(QString service);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    // Refuses a value over maxValueBytes itself rather than relying on Windows to.
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    // The credential name of key: what Credential Manager lists.
    QString targetName(const QString& key) const;

private:
    QString m_service;
};

} // namespace mirun
