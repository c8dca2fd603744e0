#pragma once
// A purchase a script reported ("transaction", life-cycle flags): after the time fields
// "productid", "amount", "currency", "transactionid", "iap_service", then "receipt" with "data"
// and "signature" (each only when not empty; no receipt when both are).
#include "Modules/TrelmAnalytics/Dispatcher/AnalyticsJSONForms.h"
#include "Modules/TrelmAnalytics/Public/Events/AnalyticsEvent.h"

namespace TrelmEngine::Analytics
{
    class TransactionEvent : public BaseAnalyticsEvent
    {
    public:
        TransactionEvent(const char* productId, double amount, const char* currency, uint64_t transactionId, bool purchaseService,
                         const char* receiptData, const char* signature);
        void WriteFields(JSONWrite& writer) override;

    private:
        core::string m_ProductId;
        double m_Amount;
        core::string m_Currency;
        uint64_t m_TransactionId;
        bool m_PurchaseService;
        TransactionReceipt m_Receipt;
    };
}
