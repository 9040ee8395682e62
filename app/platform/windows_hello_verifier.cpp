#include "platform/windows_hello_verifier.h"

#include "platform/user_verification.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QTimer>

#include <windows.h>

#include <asyncinfo.h>
#include <chrono>
#include <coroutine>
#include <inspectable.h>
#include <memory>
#include <roapi.h>
#include <winstring.h>

namespace mirun {

namespace {

// Windows.Foundation.IAsyncOperation<T> for a 32-bit enumeration T: only the layout matters
// here, the interface is never asked for by its identifier.
struct AsyncEnumOperation : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE put_Completed(IUnknown* handler) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Completed(IUnknown** handler) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetResults(INT32* result) = 0;
};

// Windows.Security.Credentials.UI.IUserConsentVerifierStatics.
struct UserConsentVerifierStatics : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE CheckAvailabilityAsync(AsyncEnumOperation** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE RequestVerificationAsync(HSTRING message,
                                                               AsyncEnumOperation** result) = 0;
};

constexpr GUID userConsentVerifierStaticsId = {
    0xaf4f3f91, 0x564c, 0x4ddc, {0xb8, 0xb5, 0x97, 0x34, 0x47, 0x62, 0x7c, 0x65}};
constexpr GUID asyncInfoId = {
    0x00000036, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr wchar_t userConsentVerifierClass[] =
    L"Windows.Security.Credentials.UI.UserConsentVerifier";

// Polling keeps the UI thread free without a COM completion object of our own; the dialog is
// the user's to answer, so a short interval is plenty.
constexpr std::chrono::milliseconds pollInterval(25);

// Resumes the waiting coroutine from the event loop after one poll interval. The timer's
// receiver lives in the coroutine's frame, so a coroutine destroyed while it waits is never
// resumed. (QTimer::timeout is a private signal, which QCoro's signal awaiting must not be used
// with: it would bind a reference to the null argument Qt passes for it.)
struct Pause {
    // On the heap: QCoro moves the awaiter, and a QObject cannot be moved.
    std::unique_ptr<QObject> receiver = std::make_unique<QObject>();
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiter)
    {
        QTimer::singleShot(pollInterval, receiver.get(), [waiter] { waiter.resume(); });
    }
    void await_resume() const noexcept {}
};

template <typename Interface> struct Released {
    Interface* pointer = nullptr;
    ~Released()
    {
        if (pointer)
            pointer->Release();
    }
};

class HString {
public:
    explicit HString(const QString& text)
    {
        const std::wstring wide = text.toStdWString();
        if (FAILED(WindowsCreateString(wide.c_str(), static_cast<UINT32>(wide.size()), &m_handle)))
            m_handle = nullptr;
    }
    ~HString() { WindowsDeleteString(m_handle); }
    HString(const HString&) = delete;
    HString& operator=(const HString&) = delete;
    HSTRING get() const { return m_handle; }

private:
    HSTRING m_handle = nullptr;
};

VerificationUnavailable unavailable(const char* step, HRESULT result)
{
    return VerificationUnavailable(
        QStringLiteral("Windows Hello is not available (%1 failed with 0x%2).")
            .arg(QLatin1String(step))
            .arg(static_cast<quint32>(result), 8, 16, QLatin1Char('0')));
}

// Balances the thread's WinRT initialisation; the launcher has already made the UI thread a
// single-threaded apartment, which this joins.
class WinRtApartment {
public:
    WinRtApartment()
        : m_result(RoInitialize(RO_INIT_SINGLETHREADED))
    {}
    ~WinRtApartment()
    {
        if (SUCCEEDED(m_result))
            RoUninitialize();
    }

private:
    HRESULT m_result;
};

Released<UserConsentVerifierStatics> activate()
{
    Released<UserConsentVerifierStatics> statics;
    HString name(QString::fromWCharArray(userConsentVerifierClass));
    const HRESULT result = RoGetActivationFactory(name.get(), userConsentVerifierStaticsId,
                                                  reinterpret_cast<void**>(&statics.pointer));
    if (FAILED(result) || !statics.pointer)
        throw unavailable("activating UserConsentVerifier", result);
    return statics;
}

// Waits on the UI thread's event loop until the operation ends, then takes its value.
QCoro::Task<INT32> finish(AsyncEnumOperation* operation)
{
    Released<IAsyncInfo> info;
    HRESULT result =
        operation->QueryInterface(asyncInfoId, reinterpret_cast<void**>(&info.pointer));
    if (FAILED(result))
        throw unavailable("IAsyncInfo", result);
    AsyncStatus status = AsyncStatus::Started;
    while (SUCCEEDED(result = info.pointer->get_Status(&status)) && status == AsyncStatus::Started)
        co_await Pause{};
    if (FAILED(result))
        throw unavailable("IAsyncInfo::get_Status", result);
    if (status != AsyncStatus::Completed) {
        HRESULT error = E_FAIL;
        info.pointer->get_ErrorCode(&error);
        throw unavailable("the asynchronous operation", error);
    }
    INT32 value = 0;
    result = operation->GetResults(&value);
    if (FAILED(result))
        throw unavailable("GetResults", result);
    co_return value;
}

} // namespace

QCoro::Task<HelloAvailability> WindowsHelloVerifier::checkAvailability()
{
    WinRtApartment apartment;
    auto statics = activate();
    Released<AsyncEnumOperation> operation;
    const HRESULT result = statics.pointer->CheckAvailabilityAsync(&operation.pointer);
    if (FAILED(result) || !operation.pointer)
        throw unavailable("CheckAvailabilityAsync", result);
    co_return static_cast<HelloAvailability>(co_await finish(operation.pointer));
}

QCoro::Task<HelloResult> WindowsHelloVerifier::requestVerification(QString message)
{
    WinRtApartment apartment;
    auto statics = activate();
    HString text(message);
    Released<AsyncEnumOperation> operation;
    const HRESULT result =
        statics.pointer->RequestVerificationAsync(text.get(), &operation.pointer);
    if (FAILED(result) || !operation.pointer)
        throw unavailable("RequestVerificationAsync", result);
    co_return static_cast<HelloResult>(co_await finish(operation.pointer));
}

} // namespace mirun
