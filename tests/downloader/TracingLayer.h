/*
 * Wraps another layer so that each call runs inside trace(), which keeps the name of the call in
 * progress, how deeply calls are nested and the list of finished ones. Arguments and results pass
 * through unchanged. A pump hook may run in the middle of a call and make calls of its own through
 * this layer, so the name is saved and restored rather than cleared.
 */
#pragma once

#include "downloader/InternetLayer.h"

#include <QString>
#include <QStringList>

// Passes every call on to another layer and notes its name, so a pump hook can tell where the downloader is:
// after which call, how many pumps since, or inside which call while it waits on the network.
class TracingLayer : public InternetLayer {
public:
    // Only a reference is kept, so the target has to outlive this object.
    explicit TracingLayer(InternetLayer& target) : target_(target) {}

    QStringList calls;
    // Empty while no call is running.
    QString current;
    // 0 between calls, 1 inside a call, 2 inside a call made from a hook during another.
    int depth = 0;
    // Set back to 0 here after each call; raising it is left to the pump hook.
    int pumpsSinceCall = 0;

private:
    template <typename Call> auto trace(const QString& name, Call call) {
        // If a hook calls InternetOpen while InternetReadFile waits, current goes from
        // InternetReadFile to InternetOpen and back, and depth from 1 to 2 and back.
        const QString outer = std::exchange(current, name);
        ++depth;
        const auto result = call();
        --depth;
        current = outer;
        // Names are added when a call ends, whether it succeeded or not, so a nested call stands
        // before the one it ran in.
        calls << name;
        // This drops the pumps counted during the call, so the count starts at its end.
        pumpsSinceCall = 0;
        return result;
    }

public:
    InternetHandle InternetOpen(const char* a, std::int32_t b, const char* c, const char* d,
                                std::uint32_t e) override {
        // The lambda may capture by reference because trace() runs it before returning.
        return trace("InternetOpen", [&] { return target_.InternetOpen(a, b, c, d, e); });
    }
    InternetHandle InternetConnect(InternetHandle a, const char* b, std::uint16_t c, const char* d,
                                   const char* e, std::uint32_t f, std::uint32_t g,
                                   std::uintptr_t h) override {
        return trace("InternetConnect", [&] { return target_.InternetConnect(a, b, c, d, e, f, g, h); });
    }
    InternetHandle HttpOpenRequest(InternetHandle a, const char* b, const char* c, const char* d,
                                   const char* e, const char* const* f, std::uint32_t g,
                                   std::uintptr_t h) override {
        return trace("HttpOpenRequest", [&] { return target_.HttpOpenRequest(a, b, c, d, e, f, g, h); });
    }
    bool HttpSendRequest(InternetHandle a, const char* b, std::uint32_t c, const void* d,
                         std::uint32_t e) override {
        return trace("HttpSendRequest", [&] { return target_.HttpSendRequest(a, b, c, d, e); });
    }
    bool HttpQueryInfo(InternetHandle a, std::uint32_t b, void* c, std::uint32_t* d,
                       std::uint32_t* e) override {
        return trace("HttpQueryInfo", [&] { return target_.HttpQueryInfo(a, b, c, d, e); });
    }
    InternetHandle InternetOpenUrl(InternetHandle a, const char* b, const char* c, std::uint32_t d,
                                   std::uint32_t e, std::uintptr_t f) override {
        return trace("InternetOpenUrl", [&] { return target_.InternetOpenUrl(a, b, c, d, e, f); });
    }
    std::int32_t InternetSetFilePointer(InternetHandle a, std::int32_t b, std::int32_t* c, std::uint32_t d,
                                        std::uintptr_t e) override {
        return trace("InternetSetFilePointer", [&] { return target_.InternetSetFilePointer(a, b, c, d, e); });
    }
    // The count pointer goes straight to the target, so a hook running inside the read sees
    // whatever the target has written there so far.
    bool InternetReadFile(InternetHandle a, void* b, std::uint32_t c, std::uint32_t* d) override {
        return trace("InternetReadFile", [&] { return target_.InternetReadFile(a, b, c, d); });
    }
    bool InternetSetOption(InternetHandle a, std::uint32_t b, const void* c, std::uint32_t d) override {
        return trace("InternetSetOption", [&] { return target_.InternetSetOption(a, b, c, d); });
    }
    bool InternetGetLastResponseInfo(std::uint32_t* a, char* b, std::uint32_t* c) override {
        return trace("InternetGetLastResponseInfo",
                     [&] { return target_.InternetGetLastResponseInfo(a, b, c); });
    }
    bool InternetCloseHandle(InternetHandle a) override {
        return trace("InternetCloseHandle", [&] { return target_.InternetCloseHandle(a); });
    }

private:
    InternetLayer& target_;
};
