#include "draw/PicturePrefetch.h"

#include "draw/BitmapFile.h"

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
        End();
        std::lock_guard lock(m_Mutex);
        for (const std::string& path : storedPaths)
            m_Entries.push_back(Entry{path, nullptr, false, false});
        m_Thread = std::thread([this] { ReadAll(); });
    }

    bool Take(const std::string& storedPath, cBitmapFile& picture)
    {
        std::unique_lock lock(m_Mutex);
        for (Entry& entry : m_Entries) {
            if (entry.taken || entry.path != storedPath)
                continue;
            m_Changed.wait(lock, [&entry] { return entry.done; });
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
        if (m_Thread.joinable())
            m_Thread.join();
        std::lock_guard lock(m_Mutex);
        m_Entries.clear();
    }

private:
    struct Entry {
        std::string path;
        std::unique_ptr<cBitmapFile> picture;  // null when it could not be read
        bool done;
        bool taken;
    };

    void ReadAll()
    {
        for (size_t i = 0;; ++i) {
            std::string path;
            {
                std::lock_guard lock(m_Mutex);
                if (i >= m_Entries.size())
                    return;
                path = m_Entries[i].path;
            }
            auto picture = std::make_unique<cBitmapFile>();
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
    std::vector<Entry> m_Entries;
    std::thread m_Thread;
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
