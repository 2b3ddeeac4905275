/*
 * Checks that a named mutex, kept as a lock file in the runtime folder, has one holder at a time,
 * both within a process and between processes. A forked child plays the other copy of the program;
 * killing it shows that a lock file left behind does not block the next start.
 */
#include "Paths.h"
#include "SingleInstance.h"
#include "test_files_support.h"

#include <csignal>
#include <QFileInfo>
#include <sys/wait.h>
#include <unistd.h>

using SingleInstanceTest = FilesTest;

namespace {

const QString kMutex = QStringLiteral("Emissor de Zelimo");

// A child process that takes the mutex, says so through the pipe and waits to be killed.
pid_t HolderProcess() {
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        // Made after the fork, so the child is the holder. The endless pause keeps the destructor
        // from running, and the kill therefore leaves the lock file in place.
        TInstanciaUnica lock(kMutex);
        const char answer = lock.Adquirida() ? 'y' : 'n';
        [[maybe_unused]] auto n = ::write(fds[1], &answer, 1);
        for (;;)
            ::pause();
    }
    ::close(fds[1]);
    char answer = 0;
    // Waits until the child has tried the mutex, so no sleep is needed. The parent's write end is
    // closed by now, and a child that dies early ends the read with 0 bytes.
    const bool ok = ::read(fds[0], &answer, 1) == 1 && answer == 'y';
    ::close(fds[0]);
    if (!ok && pid > 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return -1;
    }
    return pid;
}

} // namespace

TEST_F(SingleInstanceTest, LockFileInTheRuntimeFolderNamedAfterTheMutex) {
    EXPECT_EQ(TInstanciaUnica::ArquivoDoMutex(kMutex),
              FDir.filePath(QStringLiteral("runtime/Emissor de Zelimo.lock")));
    // Slash and backslash become underscores, or the name would point into a subfolder.
    EXPECT_EQ(TInstanciaUnica::ArquivoDoMutex(QStringLiteral("a/b\\c")),
              FDir.filePath(QStringLiteral("runtime/a_b_c.lock")));
    FEnv.Unset("XDG_RUNTIME_DIR");
    EXPECT_EQ(TInstanciaUnica::ArquivoDoMutex(kMutex),
              GetTempFolder() + QStringLiteral("Emissor de Zelimo.lock"));
}

TEST_F(SingleInstanceTest, SecondHolderIsRefusedUntilTheFirstEnds) {
    auto first = std::make_unique<TInstanciaUnica>(kMutex);
    EXPECT_TRUE(first->Adquirida());
    EXPECT_TRUE(QFileInfo::exists(first->Arquivo()));
    {
        TInstanciaUnica second(kMutex);
        EXPECT_FALSE(second.Adquirida());
    }
    EXPECT_TRUE(TInstanciaUnica(QStringLiteral("Outro mutex")).Adquirida());
    // Destroying the holder must remove the file as well as free the mutex.
    first.reset();
    EXPECT_FALSE(QFileInfo::exists(TInstanciaUnica::ArquivoDoMutex(kMutex)));
    EXPECT_TRUE(TInstanciaUnica(kMutex).Adquirida());
}

TEST_F(SingleInstanceTest, AnotherProcessHoldingItRefusesAndItsDeathFreesIt) {
    const pid_t child = HolderProcess();
    ASSERT_GT(child, 0);
    EXPECT_FALSE(TInstanciaUnica(kMutex).Adquirida());
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // The dead copy left its lock file behind: it is taken over.
    EXPECT_TRUE(QFileInfo::exists(TInstanciaUnica::ArquivoDoMutex(kMutex)));
    TInstanciaUnica again(kMutex);
    EXPECT_TRUE(again.Adquirida());
}

TEST_F(SingleInstanceTest, TheMainBlocksMutexLivesForTheProcess) {
    const QString name = QStringLiteral("Emissor de Zelimo teste");
    EXPECT_TRUE(CriaMutexInstanciaUnica(name));
    EXPECT_TRUE(CriaMutexInstanciaUnica(name)) << "the same process asking again";
    // Refused even within this process, because the call above keeps the mutex.
    EXPECT_FALSE(TInstanciaUnica(name).Adquirida());
}
