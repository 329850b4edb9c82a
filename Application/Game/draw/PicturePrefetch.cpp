/*
 * Reads bitmaps on up to two background threads so that a later take finds them in memory. The
 * readers claim list entries in order through a shared counter, and a take waits until its entry
 * is done and moves the picture out. One object holds the list for the whole program, with a mutex
 * around entries and counter. Starting and ending belong on one controlling thread, as the thread
 * list is joined and cleared without the mutex.
 */
#include "draw/PicturePrefetch.h"

#include "draw/BitmapFile.h"
#include "framework/Thread.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

class cPicturePrefetch {
public:
    ~cPicturePrefetch() { End(); }

    void Start(const std::vector<std::string>& storedPaths)
    {
        if (Reading(storedPaths))
            return;
        End();
        std::lock_guard lock(m_Mutex);
        for (const std::string& path : storedPaths)
            m_Entries.push_back(Entry{path, nullptr, false, false});
        m_nNext = 0;
        // The next picture does not wait behind a large one being read.
        // Without a reader the pictures are read where they are taken.
        const size_t readers = std::min(kReaders, m_Entries.size());
        for (size_t i = 0; i < readers; ++i) {
            std::thread reader;
            if (!TryStartThread(reader, [this] { ReadAll(); }))
                break;
            m_Threads.push_back(std::move(reader));
        }
        if (m_Threads.empty())
            m_Entries.clear();
    }

    bool Take(const std::string& storedPath, cBitmapFile& picture)
    {
        std::unique_lock lock(m_Mutex);
        for (Entry& entry : m_Entries) {
            if (entry.taken || entry.path != storedPath)
                continue;
            // The wait gives up the mutex while keeping a reference into m_Entries, so the list
            // must not be cleared or grown meanwhile.
            m_Changed.wait(lock, [&entry] { return entry.done; });
            // Marked after a failed read too, so a path listed twice answers the next take from
            // its second entry.
            entry.taken = true;
            if (!entry.picture)
                return false;
            picture = std::move(*entry.picture);
            entry.picture.reset();
            return true;
        }
        return false;
    }

    void End()
    {
        // Joined before the mutex is taken, since the readers need it to finish. They do not stop
        // early, so this waits for the remaining files.
        for (std::thread& thread : m_Threads)
            thread.join();
        m_Threads.clear();
        std::lock_guard lock(m_Mutex);
        m_Entries.clear();
    }

private:
    // True while these files are being read ahead and none of them has been taken.
    bool Reading(const std::vector<std::string>& storedPaths)
    {
        std::lock_guard lock(m_Mutex);
        if (m_Threads.empty() || m_Entries.size() != storedPaths.size())
            return false;
        for (size_t i = 0; i < storedPaths.size(); ++i)
            if (m_Entries[i].taken || m_Entries[i].path != storedPaths[i])
                return false;
        return true;
    }

    struct Entry {
        std::string path;
        std::unique_ptr<cBitmapFile> picture;  // null when it could not be read
        bool done;
        bool taken;
    };

    void ReadAll()
    {
        for (;;) {
            std::string path;
            size_t i;
            {
                std::lock_guard lock(m_Mutex);
                if (m_nNext >= m_Entries.size())
                    return;
                i = m_nNext++;
                path = m_Entries[i].path;
            }
            auto picture = std::make_unique<cBitmapFile>();
            // Read outside the mutex, so the other reader and a take are not held up. The index
            // stays valid because the list keeps its size while readers run.
            if (!LoadBitmapFile(path, *picture))
                picture.reset();
            {
                std::lock_guard lock(m_Mutex);
                m_Entries[i].picture = std::move(picture);
                m_Entries[i].done = true;
            }
            m_Changed.notify_all();
        }
    }

    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    static constexpr size_t kReaders = 2;

    std::vector<Entry> m_Entries;
    size_t m_nNext = 0;  // the next entry a reader takes
    std::vector<std::thread> m_Threads;
};

cPicturePrefetch& Prefetch()
{
    static cPicturePrefetch prefetch;
    return prefetch;
}

}  // namespace

void PrefetchPictures(const std::vector<std::string>& storedPaths) { Prefetch().Start(storedPaths); }

bool TakePrefetchedPicture(const std::string& storedPath, cBitmapFile& picture)
{
    return Prefetch().Take(storedPath, picture);
}

void EndPicturePrefetch() { Prefetch().End(); }
