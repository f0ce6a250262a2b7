#pragma once

#include "tests/e2e/DovecotServer.h"
#include "tests/e2e/TestCertificates.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace e2e {

// One Dovecot for a whole test program, started before its first test under a certificate for
// "localhost" that the tests' own authority signs, with the users given. Register it with
// testing::AddGlobalTestEnvironment; a test calls Check() first.
class DovecotEnvironment : public testing::Environment {
public:
    explicit DovecotEnvironment(std::vector<DovecotServer::User> users) : users_(std::move(users)) {}

    void SetUp() override;
    void TearDown() override;

    // Skips the test, saying why, when this process may not start Dovecot; fails it when
    // Dovecot was started and did not come up.
    void Check() const;

    DovecotServer& Server() { return *server_; }
    const TestCertificates& Certificates() const { return certificates_; }
    // The certificate's name in Certificates().
    static constexpr const char* kCertificate = "dovecot";

private:
    std::vector<DovecotServer::User> users_;
    std::string why_;
    std::string setupError_;
    std::unique_ptr<testsupport::TempDir> folder_;
    TestCertificates certificates_;
    std::unique_ptr<DovecotServer> server_;
};

} // namespace e2e
