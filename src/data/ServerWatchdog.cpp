/*
 * Bounds a PostgreSQL statement's wait by shutting down the connection's socket from a background
 * thread once a deadline passes. arm records the socket and deadline under the shared mutex,
 * starts the watcher thread on first use and wakes it. The returned guard calls disarm, which
 * clears the socket so the watcher goes back to sleep. The destructor sets the stop flag and joins
 * the thread.
 */
#include "data/ServerWatchdog.h"

#include <QSqlDriver>
#include <QVariant>

#include <dlfcn.h>
#include <sys/socket.h>

namespace {

// The socket of a libpq connection. libpq is already in the process (Qt's PostgreSQL
// driver brought it), so its function is looked up there rather than linked in.
int postgresSocket(const QSqlDatabase &db)
{
    using PQsocketFn = int (*)(const void *);
    // Resolved once per process. RTLD_NOLOAD only finds a library already loaded, so without libpq
    // in the process the pointer stays null and every arm does nothing.
    static const PQsocketFn pqSocket = [] {
        void *lib = dlopen("libpq.so.5", RTLD_NOW | RTLD_NOLOAD);
        return lib ? reinterpret_cast<PQsocketFn>(dlsym(lib, "PQsocket")) : nullptr;
    }();
    if (!pqSocket || !db.driver() || db.driverName() != QLatin1String("QPSQL"))
        return -1;
    const QVariant handle = db.driver()->handle();
    // The driver names the pointer by libpq's struct name.
    if (!handle.isValid()
        || (qstrcmp(handle.typeName(), "pg_conn*") != 0
            && qstrcmp(handle.typeName(), "PGconn*") != 0))
        return -1;
    // The variant holds the connection pointer itself, so its data is read as a pointer to that
    // pointer.
    const void *conn = *static_cast<void *const *>(handle.data());
    return conn ? pqSocket(conn) : -1;
}

} // namespace

TServerWatchdog::TServerWatchdog() = default;

TServerWatchdog::~TServerWatchdog()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    // Notified after the lock is released, so the watcher can see m_stop, leave its loop and let
    // join return.
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

TServerWatchdog::Armed TServerWatchdog::arm(const QSqlDatabase &db, int ms)
{
    const int socket = postgresSocket(db);
    if (socket < 0)
        return Armed(nullptr);
    {
        std::lock_guard lock(m_mutex);
        m_socket = socket;
        m_deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        m_fired = false;
        if (!m_thread.joinable())
            m_thread = std::thread([this] { watch(); });
    }
    m_wake.notify_all();
    return Armed(this);
}

void TServerWatchdog::disarm()
{
    std::lock_guard lock(m_mutex);
    m_socket = -1;
}

bool TServerWatchdog::fired() const
{
    std::lock_guard lock(m_mutex);
    return m_fired;
}

void TServerWatchdog::watch()
{
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
        if (m_socket < 0) {
            m_wake.wait(lock);
            continue;
        }
        // Any wake before the deadline (re-arm, disarm, stop) just re-runs the loop. The extra
        // checks shut the socket only if the watch is still armed and the current deadline has
        // really passed.
        if (m_wake.wait_until(lock, m_deadline) == std::cv_status::timeout && m_socket >= 0
            && std::chrono::steady_clock::now() >= m_deadline) {
            ::shutdown(m_socket, SHUT_RDWR);
            m_socket = -1;
            m_fired = true;
        }
    }
}
