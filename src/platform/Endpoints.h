#pragma once
#include <QString>

// Where the app's servers and feeds live and the third-party keys it uses.
// Defaults come from the bundle's "endpoints.json"; the environment variables
// TESSALY_SERVER, TESSALY_QUOTE_LIST_HOST, TESSALY_QUOTE_SINGLE_HOST,
// TESSALY_SUGGEST_HOST and TESSALY_MARKET_LIST_HOST override the hosts.
class Endpoints
{
public:
    // scheme://host[:port] of the maker's server, without a trailing "/".
    static QString server();
    static QString serviceUrl();   // server + "/tessaly/service.jsp"
    static QString kchartUrl();    // server + "/tessaly/kchart.jsp"
    static QString faqUrl();
    // The community web site's page, under the maker's server.
    static QString communityUrl();
    static QString quoteListHost();
    static QString quoteSingleHost();
    static QString suggestHost();
    static QString marketListHost();
    // Any other configuration value by its key ("analyticsAppKey", ...); null when absent.
    static QString value(const QString& key);
    // Forget the cached file (a test pointed the bundle elsewhere).
    static void reload();
};
