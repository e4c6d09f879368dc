/*
 * Serves the catalogue and language requests of service tests from memory. A test fills the public
 * fields and flags, and the use cases built by useCases lead the service to the same object, so
 * both sides see one state. A fetch either fails when its flag is set or answers from those
 * fields, while the lists keep what was asked. A held FAQ request stays suspended until answerFaq
 * or answerAllFaq completes its promise. What storeLanguage writes is what fetchLocalization
 * returns next.
 */
#pragma once

#include "app/di/app_use_cases.h"
#include "domain/repositories/catalog_repository.h"
#include "domain/repositories/main_repository.h"
#include "shared/async/shared_future.h"
#include "shared/json/json.h"

#include <QList>
#include <QMap>
#include <QStringList>

#include <deque>
#include <memory>

namespace orlix::test {

// The catalogue's backend in memory. FAQ pages come from a table of entries
// per language; held FAQ requests wait until the test answers them, in any
// order, to replay interleaved replies.
class ScriptedCatalogBackend final : public MainRepository, public CatalogRepository {
public:
    // Holds the arguments beside the promise because the page is built when the request is
    // answered, not when it is made: a setFaq in between changes the reply.
    struct FaqRequest {
        QString language;
        qint64 page = 0;
        qint64 maxResults = 0;
        SharedPromise<RemoteResult<PaginationModel<FaqModel>>> reply;
    };

    // `count` entries for `language`, their questions "<language> <n>".
    void setFaq(const QString &language, int count)
    {
        QList<FaqModel> entries;
        for (int n = 1; n <= count; ++n) {
            FaqModel entry;
            // Ids start at 1 again for each language, so the question, not the id, tells two
            // languages apart.
            entry.id = n;
            entry.question = language + QLatin1Char(' ') + QString::number(n);
            entries << entry;
        }
        faq[language] = entries;
    }

    PaginationModel<FaqModel> faqPage(const QString &language, qint64 page, qint64 maxResults) const
    {
        // value() gives an empty list for a language without a table, so such a request gets a
        // total of 0 and no items instead of an error.
        const QList<FaqModel> entries = faq.value(language);
        PaginationModel<FaqModel> reply;
        reply.page = page;
        reply.maxResults = maxResults;
        reply.total = entries.size();
        // Pages count from 1. With 45 entries and maxResults 20, page 3 starts at index 40 and
        // holds the last 5; page 4 is empty, though total still says 45.
        reply.items = entries.mid((page - 1) * maxResults, maxResults);
        return reply;
    }

    // Answers the oldest held FAQ request (or the one at `index`).
    void answerFaq(qsizetype index = 0)
    {
        // at() throws when there is no request at this index, an empty queue included. The entry
        // leaves the queue before the reply is set, so a request that joins during the reply
        // cannot shift the index that is erased.
        FaqRequest request = heldFaq.at(index);
        heldFaq.erase(heldFaq.begin() + index);
        request.reply.setValue(
            RemoteResult<PaginationModel<FaqModel>>(faqPage(request.language, request.page, request.maxResults)));
    }
    void answerAllFaq()
    {
        // Emptiness is checked again after each answer, so a request that joins the queue
        // meanwhile is answered too.
        while (!heldFaq.empty())
            answerFaq();
    }

    QCoro::Task<RemoteResult<PaginationModel<ServerCountryModel>>> fetchVpnCountries(Json query) override
    {
        // Recorded before the failure check, so failed requests count as well.
        countryQueries << QString::fromStdString(query.dump());
        if (failCountries)
            co_return std::unexpected(RemoteException::noInternet());
        PaginationModel<ServerCountryModel> reply;
        for (const QString &name : countries) {
            ServerCountryModel country;
            country.name = name;
            reply.items << country;
        }
        // The whole list goes out as one page; the query is recorded but does not narrow it.
        reply.total = reply.items.size();
        co_return reply;
    }

    QCoro::Task<RemoteResult<PaginationModel<FaqModel>>> fetchFAQList(QString language, Json query) override
    {
        return answerFaqRequest(std::move(language), std::move(query));
    }

    QCoro::Task<RemoteResult<PaginationModel<FaqModel>>> answerFaqRequest(QString language, Json query)
    {
        const qint64 page = query.at("page").get<qint64>();
        const qint64 maxResults = query.at("max_results").get<qint64>();
        faqRequests << QStringLiteral("%1:%2").arg(language).arg(page);
        // Failure is checked before holding: with both flags set the request fails at once and
        // never enters the queue.
        if (failFaq)
            co_return std::unexpected(RemoteException::noInternet());
        if (!holdFaq)
            co_return faqPage(language, page, maxResults);
        FaqRequest request{language, page, maxResults, {}};
        // The future must be taken before the move, which hands the promise to the queue. The
        // coroutine then waits on this local copy until answerFaq sets the value.
        auto reply = request.reply.future();
        heldFaq.push_back(std::move(request));
        co_return co_await reply;
    }

    QCoro::Task<QString> fetchLocalization() override { co_return storedLanguage; }

    QCoro::Task<> updateLocalization(QString code) override { return storeLanguage(std::move(code)); }

    QCoro::Task<> storeLanguage(QString code)
    {
        languageWrites << code;
        // Thrown after the write is recorded and before the value is stored: a test sees the
        // attempt while the old language stays in place. The exception reaches whoever awaits the
        // task.
        if (failLanguageWrite)
            throw std::runtime_error("the preference file is read-only");
        storedLanguage = code;
        co_return;
    }

    QCoro::Task<RemoteResult<AgreementModel>> fetchContent(QString slug) override
    {
        contentRequests << slug;
        if (failContent)
            co_return std::unexpected(RemoteException::noInternet());
        AgreementModel page;
        page.slug = slug;
        AgreementTranslationModel translation;
        translation.text = QStringLiteral("text of ") + slug;
        page.translations << translation;
        co_return page;
    }

    // Use cases over this backend, as the locator's holder gives them.
    static std::shared_ptr<app::AppUseCases> useCases(const std::shared_ptr<ScriptedCatalogBackend> &backend)
    {
        auto holder = std::make_shared<app::AppUseCases>();
        holder->fetchFaqListUseCase = std::make_shared<FetchFaqListUseCase>(backend);
        holder->fetchVpnCountriesUseCase = std::make_shared<FetchVpnCountriesUseCase>(backend);
        holder->fetchContentUseCase = std::make_shared<FetchContentUseCase>(backend);
        holder->fetchLocalizationUseCase = std::make_shared<FetchLocalizationUseCase>(backend);
        holder->updateLocalizationUseCase = std::make_shared<UpdateLocalizationUseCase>(backend);
        return holder;
    }

    // The overrides are no coroutines themselves: g++ 12 destroys the by-value
    // arguments of a coroutine called through a member pointer twice.

    QMap<QString, QList<FaqModel>> faq;
    QStringList countries{QStringLiteral("Germany"), QStringLiteral("Japan")};
    QString storedLanguage;
    bool holdFaq = false;
    bool failFaq = false;
    bool failCountries = false;
    bool failContent = false;
    bool failLanguageWrite = false;
    std::deque<FaqRequest> heldFaq;
    // These lists grow in call order and nothing here empties them; a test that uses one backend
    // for several cases clears them itself.
    QStringList faqRequests;
    QStringList countryQueries;
    QStringList contentRequests;
    QStringList languageWrites;
};

} // namespace orlix::test
