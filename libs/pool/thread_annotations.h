// Who may touch a shared field: the mutex that guards it, what a function must hold or must not.
// Under clang, -Wthread-safety checks them (scripts/test.sh compiles the files that use them so);
// under gcc they are empty. A field of a class that threads share is GUARDED_BY its mutex, or
// const, or an atomic, or says in its comment which one thread owns it.
#pragma once

#include <condition_variable>
#include <mutex>

#if defined(__clang__)
#define QUON_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define QUON_THREAD_ANNOTATION(x)
#endif

#define CAPABILITY(x) QUON_THREAD_ANNOTATION(capability(x))
#define SCOPED_CAPABILITY QUON_THREAD_ANNOTATION(scoped_lockable)
#define GUARDED_BY(x) QUON_THREAD_ANNOTATION(guarded_by(x))
#define PT_GUARDED_BY(x) QUON_THREAD_ANNOTATION(pt_guarded_by(x))
#define REQUIRES(...) QUON_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define EXCLUDES(...) QUON_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define ACQUIRE(...) QUON_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define RELEASE(...) QUON_THREAD_ANNOTATION(release_capability(__VA_ARGS__))

namespace pool {

// std::mutex as the checker knows it (libstdc++'s carries no annotations).
class CAPABILITY("mutex") Mutex {
 public:
  void lock() ACQUIRE() { mutex_.lock(); }
  void unlock() RELEASE() { mutex_.unlock(); }

 private:
  friend class Lock;
  std::mutex mutex_;
};

// Holds a Mutex for its scope. A function that REQUIRES the mutex may let go of it for a while
// (unlock, then lock again, on the Mutex itself); wait() lets go of it until the condition is
// notified and holds it again before it returns.
class SCOPED_CAPABILITY Lock {
 public:
  explicit Lock(Mutex& mutex) ACQUIRE(mutex) : lock_(mutex.mutex_) {}
  ~Lock() RELEASE() {}
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

  void wait(std::condition_variable& changed) { changed.wait(lock_); }

 private:
  std::unique_lock<std::mutex> lock_;
};

}  // namespace pool
