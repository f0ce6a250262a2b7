/*
 * Readies one server for a whole test program and keeps the outcome as text, so that it can be
 * reported test by test. SetUp leaves a reason to skip, an error, or neither, and Check turns
 * these into a skip or a failure.
 */
#include "tests/e2e/DovecotEnvironment.h"

#include <filesystem>

namespace e2e {

void DovecotEnvironment::SetUp()
{
    why_ = DovecotServer::WhyItCannotRun();
    if (!why_.empty())
        return;
    folder_ = std::make_unique<testsupport::TempDir>();
    std::filesystem::create_directories(*folder_ / "certificates");
    setupError_ = certificates_.MakeAuthority(*folder_ / "certificates");
    if (setupError_.empty())
        setupError_ = certificates_.MakeServer(kCertificate, "localhost");
    if (!setupError_.empty())
        return;
    server_ = std::make_unique<DovecotServer>();
    setupError_ = server_->Start(*folder_ / "dovecot", certificates_.CertificateFile(kCertificate),
                                 certificates_.KeyFile(kCertificate), users_);
}

void DovecotEnvironment::TearDown()
{
    // The server goes first: stopping it needs the configuration file in the folder.
    server_.reset();
    folder_.reset();
}

void DovecotEnvironment::Check() const
{
    if (!why_.empty())
        GTEST_SKIP() << why_;
    ASSERT_EQ(setupError_, "");
}

} // namespace e2e
