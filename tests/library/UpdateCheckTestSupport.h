#pragma once

#include "support/LocalHttpServer.h"
#include "library/LibraryTestSupport.h"

#include <library/UpdateCheck.h>

#include <gtest/gtest.h>

#include <memory>

namespace quenlis::test
{

/** A manifest naming this version for the platform, with that download page (JSON texts). */
inline juce::String manifest (const juce::String& version, const juce::String& page = "\"https://example.com/get\"")
{
    return R"({"releases": {"linux": {"version": )" + version + R"(, "download_page": )" + page + "}}}";
}

/** A request of a check for the running version. */
inline UpdateCheckResult running (const juce::String& version, bool manual = true)
{
    UpdateCheckResult r;
    r.runningVersion = version;
    r.manual = manual;
    return r;
}

/** A temporary home and the update host pointed at a local server: nothing reaches the
    internet or the real settings folder. */
class UpdateCheckFixture : public TempHome
{
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        ASSERT_TRUE (server.isListening());
        host = std::make_unique<ScopedEnvironment> (updateHostVariable, server.address());
        ASSERT_EQ (updateHost(), server.address());
        ASSERT_FALSE (updateCheckRunning.load());
    }

    void TearDown() override
    {
        EXPECT_TRUE (pumpUntil ([] { return ! updateCheckRunning.load(); }));
        host.reset();
        TempHome::TearDown();
    }

    void serveManifest (const juce::String& version)
    {
        server.setReply (updateManifestPath, { 200, {}, manifest ("\"" + version + "\"").toStdString() });
    }

    int manifestRequests() const  { return server.requestCount (updateManifestPath); }

    LocalHttpServer server;
    ScopedEnvironment noProxy { "no_proxy", "127.0.0.1,localhost" };
    std::unique_ptr<ScopedEnvironment> host;
};

} // namespace quenlis::test
