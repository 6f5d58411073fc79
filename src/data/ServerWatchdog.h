#pragma once

#include <QSqlDatabase>

#include <condition_variable>
#include <mutex>
#include <thread>

// Bounds how long a statement may wait for a PostgreSQL server. The server's own statement
// time-out cannot help when the server itself has stopped answering (a frozen machine, a
// network that drops packets without a word): the client would wait for ever. The watchdog
// ends such a wait by shutting the connection's socket, which the driver then reports as a
// broken connection.
class TServerWatchdog
{
public:
    TServerWatchdog();
    ~TServerWatchdog();
    TServerWatchdog(const TServerWatchdog &) = delete;
    TServerWatchdog &operator=(const TServerWatchdog &) = delete;

    // Watches the connection's socket for `ms` milliseconds; does nothing for a connection
    // that is not to a PostgreSQL server. Disarmed when the returned guard ends.
    class Armed
    {
    public:
        Armed(TServerWatchdog *dog)
            : m_dog(dog)
        { }
        ~Armed()
        {
            if (m_dog)
                m_dog->disarm();
        }
        Armed(const Armed &) = delete;
        Armed &operator=(const Armed &) = delete;

    private:
        TServerWatchdog *m_dog;
    };
    Armed arm(const QSqlDatabase &db, int ms);

    // Whether the last armed wait was ended by the watchdog.
    bool fired() const;

private:
    void disarm();
    void watch();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
    int m_socket = -1;
    std::chrono::steady_clock::time_point m_deadline;
    bool m_fired = false;
    bool m_stop = false;
};
