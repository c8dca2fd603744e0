#include "Modules/TrelmAnalytics/Public/Events/TransactionEvent.h"

namespace TrelmEngine::Analytics
{
    namespace
    {
        const char* OrEmpty(const char* text)
        {
            return text != nullptr ? text : "";
        }
    }

    TransactionEvent::TransactionEvent(const char* productId, double amount, const char* currency, uint64_t transactionId, bool purchaseService,
                                       const char* receiptData, const char* signature)
        : BaseAnalyticsEvent("transaction", kEventFlagsLifeCycle)
        , m_ProductId(OrEmpty(productId))
        , m_Amount(amount)
        , m_Currency(OrEmpty(currency))
        , m_TransactionId(transactionId)
        , m_PurchaseService(purchaseService)
    {
        m_Receipt.data = OrEmpty(receiptData);
        m_Receipt.signature = OrEmpty(signature);
    }

    void TransactionEvent::WriteFields(JSONWrite& writer)
    {
        WriteTimes(writer);
        writer.Transfer(m_ProductId, "productid");
        writer.Transfer(m_Amount, "amount");
        writer.Transfer(m_Currency, "currency");
        writer.Transfer(m_TransactionId, "transactionid");
        writer.Transfer(m_PurchaseService, "iap_service");
        if (m_Receipt.data.empty() && m_Receipt.signature.empty())
            return;
        writer.BeginNode("receipt");
        WriteReceiptRecord(m_Receipt, writer);
        writer.EndNode();
    }
}
