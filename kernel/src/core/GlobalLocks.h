#pragma once

#include <boost/thread/mutex.hpp>

// Process-wide locks; serializationMutex is held for exactly one archive read or write.
class GlobalLocks {
public:
    virtual ~GlobalLocks();
    boost::mutex serializationMutex;
};

extern GlobalLocks globalLocks;
