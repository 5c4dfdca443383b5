/*
 * Puts a layer between the program's file access and the disk that fails, shortens or ends chosen
 * reads and writes at a set byte. Streams are made with fopencookie, so their callbacks and the
 * positioned reads and writes both end in faulty_pread and faulty_pwrite, where the file's name
 * and the offset decide how much passes. A DiskFaults object sets the faults and installs the
 * hooks, and its destructor takes them out again. Faults, hit count and watch are globals under
 * one mutex, so one object at a time can be in effect.
 */
#include "support/disk_faults.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/disk_testing.h"

namespace {

// Guards the fault list, hit count, watch and maps. It is not recursive, so nothing that takes it
// may be called while it is held.
std::mutex guard;
std::vector<DiskFault> active_faults;
int fault_hits = 0;
std::function<void()> access_watch;
// The descriptor under each stream the layer made, and the name each
// descriptor was opened under.
std::map<std::FILE*, int> stream_descriptors;
std::map<int, std::string> descriptor_names;

// What stands behind one stream. The position is kept here because pread and pwrite do not move
// the descriptor's own.
struct Cookie {
    int descriptor = -1;
    std::string name;
    off64_t position = 0;
};
// Every open stream's cookie, so that one a test leaves open (a play whose
// polls ran out) is still held.
std::map<Cookie*, std::unique_ptr<Cookie>> live_cookies;

// Called outside the lock: a watch that opens a file goes through the layer
// too.
void watch_access() {
    std::function<void()> watch;
    {
        std::lock_guard<std::mutex> lock(guard);
        watch = access_watch;
    }
    if (watch) watch();
}

std::string last_part(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// The fault of this kind on the file, if one is set.
const DiskFault* fault_on(const std::string& name, bool writing) {
    // The first match wins, by full name or last part. The result points into active_faults, so
    // the caller must hold the guard while using it.
    for (const DiskFault& fault : active_faults) {
        const bool for_writes = fault.kind == DiskFaultKind::write_error;
        if (for_writes == writing && (fault.name == name || fault.name == last_part(name))) return &fault;
    }
    return nullptr;
}

// How many of count bytes at offset a read may give, or -1 for a failure.
ssize_t allowed_read(const std::string& name, uint64_t offset, std::size_t count) {
    std::lock_guard<std::mutex> lock(guard);
    const DiskFault* fault = fault_on(name, false);
    if (fault == nullptr || offset + count <= fault->offset) return static_cast<ssize_t>(count);
    // Take a fault at 100 and a read of 50 at 80: each read kind gives 20 bytes first. The next
    // read, at 100, then fails for read_error, gives its full count for short_read and 0 for
    // early_end. read_error counts a hit only when it fails.
    switch (fault->kind) {
    case DiskFaultKind::read_error:
        if (offset > fault->offset) return static_cast<ssize_t>(count);  // past the bad byte
        if (offset < fault->offset) return static_cast<ssize_t>(fault->offset - offset);
        ++fault_hits;
        return -1;
    case DiskFaultKind::short_read:
        if (offset >= fault->offset) return static_cast<ssize_t>(count);
        ++fault_hits;
        return static_cast<ssize_t>(fault->offset - offset);
    case DiskFaultKind::early_end:
        ++fault_hits;
        return offset >= fault->offset ? 0 : static_cast<ssize_t>(fault->offset - offset);
    case DiskFaultKind::write_error:
        break;
    }
    return static_cast<ssize_t>(count);
}

ssize_t faulty_pread(int descriptor, const std::string& name, char* into, std::size_t count, uint64_t offset) {
    watch_access();
    const ssize_t allowed = allowed_read(name, offset, count);
    if (allowed < 0) {
        errno = EIO;
        return -1;
    }
    return pread(descriptor, into, static_cast<std::size_t>(allowed), static_cast<off_t>(offset));
}

ssize_t cookie_read(void* cookie, char* into, std::size_t count) {
    Cookie& c = *static_cast<Cookie*>(cookie);
    const ssize_t got = faulty_pread(c.descriptor, c.name, into, count, static_cast<uint64_t>(c.position));
    // A failed read or the end of the file leaves the position where it was, so a repeat asks for
    // the same offset.
    if (got > 0) c.position += got;
    return got;
}

void (*write_step_hook)(const std::string& name) = nullptr;

ssize_t faulty_pwrite(int descriptor, const std::string& name, const char* from, std::size_t count, uint64_t at) {
    watch_access();
    // Called without the lock and before this step writes, so the hook may look at the file
    // through the layer.
    if (write_step_hook != nullptr) write_step_hook(name);
    std::size_t allowed = count;
    {
        std::lock_guard<std::mutex> lock(guard);
        const DiskFault* fault = fault_on(name, true);
        if (fault != nullptr && at + count > fault->offset) {
            ++fault_hits;
            // With the fault at 100, 50 bytes at 80 put 20 on disk and the rest, tried at 100,
            // fails with EIO; both count as hits.
            if (at >= fault->offset) {
                errno = EIO;
                return -1;
            }
            allowed = static_cast<std::size_t>(fault->offset - at);
        }
    }
    return pwrite(descriptor, from, allowed, static_cast<off_t>(at));
}

ssize_t cookie_write(void* cookie, const char* from, std::size_t count) {
    Cookie& c = *static_cast<Cookie*>(cookie);
    const ssize_t put = faulty_pwrite(c.descriptor, c.name, from, count, static_cast<uint64_t>(c.position));
    if (put > 0) c.position += put;
    return put;
}

int cookie_seek(void* cookie, off64_t* offset, int whence) {
    Cookie& c = *static_cast<Cookie*>(cookie);
    off64_t base = 0;
    if (whence == SEEK_CUR) base = c.position;
    if (whence == SEEK_END) {
        struct stat info {};
        if (fstat(c.descriptor, &info) != 0) return -1;
        base = info.st_size;
    }
    if (base + *offset < 0) {
        errno = EINVAL;
        return -1;
    }
    // fopencookie wants the new position back through offset. Going past the end is allowed, as
    // with lseek.
    c.position = base + *offset;
    *offset = c.position;
    return 0;
}

int cookie_close(void* cookie) {
    Cookie* c = static_cast<Cookie*>(cookie);
    const int closed = close(c->descriptor);
    std::lock_guard<std::mutex> lock(guard);
    descriptor_names.erase(c->descriptor);
    // This destroys the cookie, so c must not be used after it.
    live_cookies.erase(c);
    return closed;
}

std::FILE* open_faulty_stream(int descriptor, const char* mode, const std::string& name) {
    watch_access();
    auto owned = std::make_unique<Cookie>(Cookie{descriptor, name, 0});
    Cookie* cookie = owned.get();
    const cookie_io_functions_t functions{cookie_read, cookie_write, cookie_seek, cookie_close};
    std::FILE* file = fopencookie(cookie, mode, functions);
    // On failure the cookie is freed here, but the descriptor stays open.
    if (file == nullptr) return nullptr;
    std::lock_guard<std::mutex> lock(guard);
    live_cookies[cookie] = std::move(owned);
    stream_descriptors[file] = descriptor;
    descriptor_names[descriptor] = name;
    return file;
}

int faulty_stream_descriptor(std::FILE* file) {
    std::lock_guard<std::mutex> lock(guard);
    const auto found = stream_descriptors.find(file);
    return found == stream_descriptors.end() ? -1 : found->second;
}

std::string name_of_descriptor(int descriptor) {
    std::lock_guard<std::mutex> lock(guard);
    const auto found = descriptor_names.find(descriptor);
    return found == descriptor_names.end() ? std::string() : found->second;
}

ssize_t faulty_read_at(int descriptor, uint8_t* into, std::size_t count, uint64_t offset) {
    return faulty_pread(descriptor, name_of_descriptor(descriptor), reinterpret_cast<char*>(into), count, offset);
}

ssize_t faulty_write_at(int descriptor, const uint8_t* bytes, std::size_t count, uint64_t offset) {
    return faulty_pwrite(descriptor, name_of_descriptor(descriptor), reinterpret_cast<const char*>(bytes), count,
                         offset);
}

const StreamHooks faulty_hooks{open_faulty_stream, faulty_stream_descriptor, faulty_read_at, faulty_write_at};

}  // namespace

DiskFaults::DiskFaults(std::vector<DiskFault> faults, std::function<void()> watch) {
    {
        std::lock_guard<std::mutex> lock(guard);
        active_faults = std::move(faults);
        fault_hits = 0;
        access_watch = std::move(watch);
    }
    // The hooks go in last, so that the first access through them already finds these faults.
    set_stream_hooks_for_tests(&faulty_hooks);
}

DiskFaults::~DiskFaults() {
    set_stream_hooks_for_tests(nullptr);
    std::lock_guard<std::mutex> lock(guard);
    // Streams still open go on through their cookies, now without faults.
    active_faults.clear();
    access_watch = nullptr;
}

int DiskFaults::hits() const {
    std::lock_guard<std::mutex> lock(guard);
    return fault_hits;
}

// The hook outlasts DiskFaults objects; pass nullptr to take it out.
void set_write_step_hook(void (*hook)(const std::string& name)) { write_step_hook = hook; }
