/*
 * Checks that a file's fingerprint is the hex SHA-256 of its first mebibyte alone, and that a
 * missing file gives an empty string, using files in a temporary folder.
 */
#include "engine/SourceFingerprint.h"

#include <juce_cryptography/juce_cryptography.h>
#include <gtest/gtest.h>

using namespace quenlis;

TEST (Fingerprint, HashesTheFirstMebibyte)
{
    const auto dir = juce::File::createTempFile ("fingerprint");
    ASSERT_TRUE (dir.createDirectory());

    juce::MemoryBlock data (2 * 1048576);
    // The pattern repeats after 251 bytes, which does not divide 1048576, so the second mebibyte
    // differs from the first.
    for (size_t i = 0; i < data.getSize(); ++i)
        data[i] = (char) (i * 31 % 251);

    const auto big = dir.getChildFile ("big.bin");
    ASSERT_TRUE (big.replaceWithData (data.getData(), data.getSize()));
    const auto head = juce::SHA256 (data.getData(), (size_t) 1048576).toHexString();
    EXPECT_EQ (sha256OfFileHead (big), head);
    EXPECT_EQ (head.length(), 64);

    const auto empty = dir.getChildFile ("empty.bin");
    ASSERT_TRUE (empty.create());
    EXPECT_EQ (sha256OfFileHead (empty), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ (sha256OfFileHead (dir.getChildFile ("missing.bin")), "");

    dir.deleteRecursively();
}
