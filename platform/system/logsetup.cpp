#include "tw/logsetup.h"

#include "tw/paths.h"

#include <QDir>
#include <QFile>

#include <log4cxx/consoleappender.h>
#include <log4cxx/fileappender.h>
#include <log4cxx/logger.h>
#include <log4cxx/logmanager.h>
#include <log4cxx/patternlayout.h>
#include <log4cxx/propertyconfigurator.h>
#include <log4cxx/rolling/action.h>
#include <log4cxx/rolling/rollingfileappender.h>
#include <log4cxx/rolling/rollingpolicy.h>
#include <log4cxx/rolling/rolloverdescription.h>
#include <log4cxx/spi/loggerrepository.h>
#include <log4cxx/helpers/fileinputstream.h>
#include <log4cxx/helpers/properties.h>
#include <log4cxx/helpers/transcoder.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace helpers = log4cxx::helpers;
namespace rolling = log4cxx::rolling;
namespace spi = log4cxx::spi;
using log4cxx::LogString;

// log4cxx's class identity for the two classes below, without entering them in its registry by
// name: configuration files cannot name them. registerClass(), which would enter them, is
// declared by log4cxx's macro and left undefined: nothing calls it.
#define TW_LOG4CXX_CLASS(object)                                                                        \
    const helpers::Class &object::getClass() const { return getStaticClass(); }                          \
    const helpers::Class &object::getStaticClass()                                                       \
    {                                                                                                     \
        static Clazz##object theClass;                                                                    \
        return theClass;                                                                                  \
    }

// Creates the file owner-only, or makes an existing one so; the appender then opens it as it
// stands, whatever the umask.
void makeOwnerOnly(const LogString &path)
{
    std::string strPath;
    helpers::Transcoder::encode(path, strPath);
    const int fd = ::open(strPath.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return;
    (void)::fchmod(fd, S_IRUSR | S_IWUSR);
    ::close(fd);
}

// Runs the policy's own roll-over step (renames), then prepares the new active file.
class PrivateFileAction : public rolling::Action
{
public:
    DECLARE_ABSTRACT_LOG4CXX_OBJECT(PrivateFileAction)
    BEGIN_LOG4CXX_CAST_MAP()
    LOG4CXX_CAST_ENTRY(PrivateFileAction)
    LOG4CXX_CAST_ENTRY_CHAIN(rolling::Action)
    END_LOG4CXX_CAST_MAP()

    PrivateFileAction(rolling::ActionPtr inner, LogString file) : m_inner(std::move(inner)), m_file(std::move(file)) {}

    bool execute(helpers::Pool &pool) const override
    {
        const bool ok = !m_inner || m_inner->execute(pool);
        makeOwnerOnly(m_file);
        return ok;
    }

private:
    rolling::ActionPtr m_inner;
    LogString m_file;
};

TW_LOG4CXX_CLASS(PrivateFileAction)

// Wraps the rolling policy of an appender: every file it opens after a roll-over is 0600, like
// the one configure() found, without touching the process umask.
class PrivateRollingPolicy : public rolling::RollingPolicy
{
public:
    DECLARE_ABSTRACT_LOG4CXX_OBJECT(PrivateRollingPolicy)
    BEGIN_LOG4CXX_CAST_MAP()
    LOG4CXX_CAST_ENTRY(PrivateRollingPolicy)
    LOG4CXX_CAST_ENTRY(rolling::RollingPolicy)
    LOG4CXX_CAST_ENTRY(spi::OptionHandler)
    END_LOG4CXX_CAST_MAP()

    explicit PrivateRollingPolicy(rolling::RollingPolicyPtr inner) : m_inner(std::move(inner)) {}

    void activateOptions(helpers::Pool &pool) override { m_inner->activateOptions(pool); }
    void setOption(const LogString &option, const LogString &value) override { m_inner->setOption(option, value); }

    rolling::RolloverDescriptionPtr initialize(const LogString &file, bool append, helpers::Pool &pool) override
    {
        return wrap(m_inner->initialize(file, append, pool));
    }
    rolling::RolloverDescriptionPtr rollover(const LogString &file, bool append, helpers::Pool &pool) override
    {
        return wrap(m_inner->rollover(file, append, pool));
    }

private:
    static rolling::RolloverDescriptionPtr wrap(const rolling::RolloverDescriptionPtr &description)
    {
        if (!description)
            return description;
        const LogString file = description->getActiveFileName();
        return std::make_shared<rolling::RolloverDescription>(
            file, description->getAppend(), std::make_shared<PrivateFileAction>(description->getSynchronous(), file),
            description->getAsynchronous());
    }

    rolling::RollingPolicyPtr m_inner;
};

TW_LOG4CXX_CLASS(PrivateRollingPolicy)

} // namespace

namespace tw::log {

void installEarlySetup()
{
    auto repo = log4cxx::LogManager::getLoggerRepository();
    repo->setConfigured(true);
    auto root = repo->getRootLogger();
    if (!root->getAllAppenders().empty())
        return;
    auto layout = std::make_shared<log4cxx::PatternLayout>(LOG4CXX_STR("%d{HH:mm:ss.SSS} %-5p %c - %m%n"));
    auto console = std::make_shared<log4cxx::ConsoleAppender>(layout, log4cxx::ConsoleAppender::getSystemErr());
    console->setName(LOG4CXX_STR("early"));
    root->addAppender(console);
    root->setLevel(log4cxx::Level::getInfo());
}

QString logDir()
{
    return paths::productDir() + QStringLiteral("/log");
}

bool configure(const QString &propertiesFile)
{
    if (!QFile::exists(propertiesFile))
        return false;
    const QString dir = logDir();
    paths::makePrivateDir(dir);
    // ${TARNWELL_LOG_DIR} is filled in here, not through the environment: by now other threads
    // may read the environment, and changing it under them crashes their getenv().
    helpers::Properties properties;
    try {
        properties.load(std::make_shared<helpers::FileInputStream>(log4cxx::File(propertiesFile.toStdString())));
    } catch (const std::exception &) {
        return false;
    }
    LogString logDirText;
    helpers::Transcoder::decode(QFile::encodeName(dir).toStdString(), logDirText);
    const LogString variable = LOG4CXX_STR("${TARNWELL_LOG_DIR}");
    for (const LogString &key : properties.propertyNames()) {
        LogString value = properties.getProperty(key);
        bool bChanged = false;
        for (size_t at = value.find(variable); at != LogString::npos; at = value.find(variable, at + logDirText.size())) {
            value.replace(at, variable.size(), logDirText);
            bChanged = true;
        }
        if (bChanged)
            properties.setProperty(key, value);
    }
    log4cxx::PropertyConfigurator::configure(properties);
    // The log carries what the teacher did: its files are the owner's only.
    auto repo = log4cxx::LogManager::getLoggerRepository();
    log4cxx::LoggerList loggers = repo->getCurrentLoggers();
    loggers.push_back(repo->getRootLogger());
    for (const log4cxx::LoggerPtr &logger : loggers) {
        for (const log4cxx::AppenderPtr &appender : logger->getAllAppenders()) {
            if (auto file = log4cxx::cast<log4cxx::FileAppender>(appender)) {
                std::string strFile;
                log4cxx::helpers::Transcoder::encode(file->getFile(), strFile);
                if (!strFile.empty())
                    paths::makePrivateFile(QFile::decodeName(QByteArray::fromStdString(strFile)));
            }
            // The files a roll-over opens later are made private too.
            if (auto rolling = log4cxx::cast<log4cxx::rolling::RollingFileAppender>(appender)) {
                const auto policy = rolling->getRollingPolicy();
                if (policy && !std::dynamic_pointer_cast<PrivateRollingPolicy>(policy))
                    rolling->setRollingPolicy(std::make_shared<PrivateRollingPolicy>(policy));
            }
        }
    }
    return true;
}

} // namespace tw::log
