#include "support/sftp/sftp_site.h"

#include <stdexcept>

namespace mirun::test {

std::unique_ptr<SftpSite> openSshdSite(bool)
{
    throw std::runtime_error("no SFTP channel on SSH connections yet");
}

} // namespace mirun::test
