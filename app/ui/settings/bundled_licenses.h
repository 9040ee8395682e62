#pragma once

namespace mirun::ui {

// Registers the licences of the libraries the program links or bundles (Qt, libssh and the
// libraries it brings along, Botan, QtKeychain, QCoro, utf8proc, nlohmann/json, Linux-PAM),
// each with its full licence text from assets/licenses. The fonts register their own.
void registerLibraryLicenses();

} // namespace mirun::ui
