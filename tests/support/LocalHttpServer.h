/*
 * Gives tests a scoped environment variable and a loopback web server with canned replies. The
 * server's thread takes a connection, reads to the end of the request headers, looks the path up
 * and answers, then drops the connection. The test's thread fills the reply table and reads the
 * request counts meanwhile, so both maps are touched only under tableLock.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <sys/socket.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace quenlis::test
{

/** Sets an environment variable for a scope, then puts the old value (or its absence) back. */
class ScopedEnvironment
{
public:
    ScopedEnvironment (const char* variableName, const juce::String& value) : name (variableName)
    {
        // Copied before setenv, which may invalidate the pointer from getenv. A variable that was
        // set but empty comes back empty, not unset.
        if (const char* old = std::getenv (name))
            previous = juce::String (old);

        ::setenv (name, value.toRawUTF8(), 1);
    }

    ~ScopedEnvironment()
    {
        if (previous)
            ::setenv (name, previous->toRawUTF8(), 1);
        else
            ::unsetenv (name);
    }

private:
    // Only the pointer is kept, so the text must outlive this object, as a string literal does.
    const char* name;
    std::optional<juce::String> previous;
};

/** A small HTTP/1.1 server on 127.0.0.1 at a free port, answering GET requests from a table of
    paths (404 for the rest), one connection at a time on its own thread. */
class LocalHttpServer final : private juce::Thread
{
public:
    struct Reply
    {
        int status = 200;
        juce::String extraHeaders;      // "Name: value\r\n" lines
        std::string body;
    };

    LocalHttpServer() : juce::Thread ("Test HTTP server")
    {
        // Port 0 lets the system pick a free one. Binding before the thread starts means address()
        // is usable as soon as the constructor returns.
        listening = listener.createListener (0, "127.0.0.1");
        startThread();
    }

    ~LocalHttpServer() override
    {
        // The thread goes first because run() uses the listener; when idle it notices the exit
        // request within about 20 ms.
        stopThread (5000);
        listener.close();
    }

    bool isListening() const       { return listening; }
    juce::String address() const   { return "http://127.0.0.1:" + juce::String (listener.getBoundPort()); }

    void setReply (const juce::String& path, Reply reply)
    {
        const juce::ScopedLock lock (tableLock);
        replies[path] = std::move (reply);
    }

    int requestCount (const juce::String& path) const
    {
        const juce::ScopedLock lock (tableLock);
        const auto it = counts.find (path);
        return it == counts.end() ? 0 : it->second;
    }

private:
    void run() override
    {
        while (! threadShouldExit())
        {
            if (listener.waitUntilReady (true, 20) != 1)
                continue;

            if (std::unique_ptr<juce::StreamingSocket> client { listener.waitForNextConnection() })
                serve (*client);
        }
    }

    void serve (juce::StreamingSocket& client)
    {
        std::string request;
        char buffer[1024];

        // The headers may arrive in pieces, so reading goes on until the blank line. The size is
        // tested before each read, so a request can pass the limit by up to 1023 bytes.
        while (request.find ("\r\n\r\n") == std::string::npos && request.size() < 65536)
        {
            if (client.waitUntilReady (true, 2000) != 1)
                return;

            const auto count = client.read (buffer, (int) sizeof (buffer), false);

            if (count <= 0)
                return;

            request.append (buffer, (size_t) count);
        }

        // "GET /a?x=1 HTTP/1.1" gives "/a?x=1": the query is part of the key, and the method is
        // not checked.
        const auto line = juce::String (request).upToFirstOccurrenceOf ("\r\n", false, false);
        const auto path = line.fromFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf (" ", false, false);
        Reply reply { 404, {}, "not found" };

        {
            // Counted before the answer goes out, so a client holding its reply is already in
            // requestCount(), even for a 404. Copying the reply frees the lock before the slow
            // sending.
            const juce::ScopedLock lock (tableLock);
            ++counts[path];

            if (const auto it = replies.find (path); it != replies.end())
                reply = it->second;
        }

        const auto head = "HTTP/1.1 " + juce::String (reply.status) + " Test\r\n"
                        + "Content-Length: " + juce::String ((juce::int64) reply.body.size()) + "\r\n"
                        + "Connection: close\r\n" + reply.extraHeaders + "\r\n";
        if (send (client, head.toStdString()))
            send (client, reply.body);
    }

    // The accepted socket does not block: a full send buffer waits here. A client that hangs
    // up early must not raise SIGPIPE in the test process.
    static bool send (juce::StreamingSocket& client, const std::string& data)
    {
        for (size_t done = 0; done < data.size();)
        {
            const auto sent = ::send (client.getRawSocketHandle(), data.data() + done, data.size() - done, MSG_NOSIGNAL);

            if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && client.waitUntilReady (false, 2000) == 1)
                continue;

            if (sent <= 0)
                return false;

            // A send may take only part: if 3000 of 5000 bytes go, the next round starts at offset
            // 3000.
            done += (size_t) sent;
        }

        return true;
    }

    juce::StreamingSocket listener;
    bool listening = false;
    juce::CriticalSection tableLock;
    std::map<juce::String, Reply> replies;
    std::map<juce::String, int> counts;
};

} // namespace quenlis::test
