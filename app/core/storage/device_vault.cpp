#include "core/storage/device_vault.h"

namespace mirun {

DeviceVault::DeviceVault(std::shared_ptr<SecureStore> store)
    : m_store(std::move(store))
{}

QCoro::Task<std::optional<QString>> DeviceVault::read(QString key) const
{
    // The store is held by this frame, so a handle dropped meanwhile does not matter.
    auto store = m_store;
    co_return co_await store->read(std::move(key));
}

QCoro::Task<> DeviceVault::write(QString key, std::optional<QString> value) const
{
    auto store = m_store;
    if (value)
        co_await store->write(std::move(key), std::move(*value));
    else
        co_await store->remove(std::move(key));
}

} // namespace mirun
