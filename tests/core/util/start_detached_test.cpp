#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "core/util/async_result.h"
#include "core/util/io_error.h"
#include "core/util/start_detached.h"
#include "tests/support/run_task.h"

namespace {
// Fails once the gate opens, after having suspended.
QCoro::Task<int> failAfter(std::shared_ptr<AsyncResult<bool>> gate, std::shared_ptr<bool> ran)
{
    auto waiting = gate->wait();
    co_await waiting;
    *ran = true;
    throw std::runtime_error("no reply from http://ana:secret@panel.test/get.php?password=secret");
}
} // namespace

TEST(StartDetached, RunsOnUnawaitedAndLogsItsFailureWithoutCredentials)
{
    auto gate = AsyncResult<bool>::make();
    auto ran = std::make_shared<bool>(false);
    auto kept = std::make_shared<int>(7);
    std::weak_ptr<int> keptWatch = kept;
    testing::internal::CaptureStderr();
    startDetached(failAfter(gate, ran), QStringLiteral("No se pudo cargar"), std::move(kept));
    EXPECT_FALSE(keptWatch.expired()) << "held until the task ends";
    gate->complete(true);
    ASSERT_TRUE(spinUntil([&] { return keptWatch.expired(); }));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(*ran);
    EXPECT_NE(log.find("[Vexilo] No se pudo cargar: std::runtime_error no reply from"), std::string::npos)
        << log;
    EXPECT_EQ(log.find("secret"), std::string::npos) << log;
}

TEST(StartDetached, FailureTextNamesTheTypeAndAwaitingTheLoggedTaskNeverFails)
{
    EXPECT_EQ(failureText(std::make_exception_ptr(IoError(QStringLiteral("disco lleno")))),
              "IoError disco lleno");
    EXPECT_EQ(errorTypeName(std::invalid_argument("x")), "std::invalid_argument");
    EXPECT_EQ(failureText(std::make_exception_ptr(42)), "error desconocido");

    auto gate = AsyncResult<bool>::make();
    gate->complete(true);
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(
        runTask(failureLogged(failAfter(gate, std::make_shared<bool>()), QStringLiteral("Guardar"))));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Guardar: std::runtime_error"), std::string::npos);
}
