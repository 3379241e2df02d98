#include "model/M0102_FldFormat.h"

#include "platform/XmlElement.h"

#include <algorithm>

CM0102_FldFormat::CM0102_FldFormat(const CM0102_FldFormat& other) : CM00_KSXElement(other), m_pParent(other.m_pParent)
{
    for (const auto& o : other.m_aOrder)
        m_aOrder.push_back(std::make_unique<CM010201_Order>(*o));
}

int CM0102_FldFormat::OpenKSX(const CXmlElement& node)
{
    for (const CXmlElement* child : node.Elements()) {
        if (child->Name() != u"order")
            continue;
        m_aOrder.push_back(std::make_unique<CM010201_Order>(this));
        if (m_aOrder.back()->OpenKSX(*child) != 0)
            return 1;
    }
    return 0;
}

int CM0102_FldFormat::Save(CXmlElement& element) const
{
    for (const auto& o : m_aOrder)
        if (o->Save(element.AppendElement(QStringLiteral("order"))) != 0)
            return 1;
    return 0;
}

int CM0102_FldFormat::GetOrderIndex(const QString& name) const
{
    for (size_t i = 0; i < m_aOrder.size(); ++i)
        if (m_aOrder[i]->m_strName == name)
            return int(i);
    return -1;
}

CM010201_Order* CM0102_FldFormat::FindOrder(const QString& name) const
{
    const int i = GetOrderIndex(name);
    return i < 0 ? nullptr : m_aOrder[size_t(i)].get();
}

QList<CM010201_Order*> CM0102_FldFormat::UseList(const OrderList& list)
{
    QList<CM010201_Order*> out;
    for (int k = 1;; ++k) {
        auto it = std::find_if(list.begin(), list.end(), [k](const auto& o) { return o->m_nKSX == k; });
        if (it == list.end())
            return out;
        out.append(it->get());
    }
}

QList<CM010201_Order*> CM0102_FldFormat::LayoutSequence(const OrderList& list)
{
    QList<CM010201_Order*> out;
    for (int p = 1;; ++p) {
        auto it = std::find_if(list.begin(), list.end(), [p](const auto& o) { return o->HasLayoutOrder(p); });
        if (it == list.end())
            return out;
        out.append(it->get());
    }
}

void CM0102_FldFormat::SetLayoutOrder(const QList<CM010201_Order*>& ordered)
{
    for (auto& o : m_aOrder)
        o->m_aLayout.clear();
    for (qsizetype i = 0; i < ordered.size(); ++i)
        ordered[i]->m_aLayout.append(int(i + 1));
}

void CM0102_FldFormat::SetFromView(OrderList& working)
{
    QList<CM010201_Order*> sequence = LayoutSequence(working);
    sequence.removeIf([](const CM010201_Order* o) { return o->m_nKSX < 1; });
    for (CM010201_Order* o : sequence)
        o->m_aLayout.clear();
    for (qsizetype i = 0; i < sequence.size(); ++i)
        sequence[i]->m_aLayout.append(int(i + 1));
    ReplaceBy(working);
}

void CM0102_FldFormat::CopyFromList(const OrderList& working) { ReplaceBy(working); }

void CM0102_FldFormat::ReplaceBy(const OrderList& working)
{
    m_aOrder.clear();
    for (const auto& o : working) {
        m_aOrder.push_back(std::make_unique<CM010201_Order>(*o));
        m_aOrder.back()->m_nNum = int(m_aOrder.size());
    }
}

void CM0102_FldFormat::Normalize(OrderList& list)
{
    QList<CM010201_Order*> used;
    for (auto& o : list)
        if (o->m_nKSX >= 1 && !o->m_strName.isEmpty())
            used.append(o.get());
    std::stable_sort(used.begin(), used.end(),
                     [](const CM010201_Order* a, const CM010201_Order* b) { return a->m_nKSX < b->m_nKSX; });
    for (qsizetype i = 0; i < used.size(); ++i)
        used[i]->m_nKSX = int(i + 1);

    QList<int> positions;
    for (const CM010201_Order* o : used)
        for (int p : o->m_aLayout)
            positions.append(p);
    std::sort(positions.begin(), positions.end());
    QList<CM010201_Order*> mapped;
    for (int p : positions)
        mapped.append(*std::find_if(used.begin(), used.end(), [p](const auto* o) { return o->HasLayoutOrder(p); }));
    // Every used column loses its old positions, also one whose positions were all taken by an
    // earlier column, so no two used columns end up claiming the same position.
    for (CM010201_Order* o : used)
        o->m_aLayout.clear();
    for (qsizetype j = 0; j < mapped.size(); ++j)
        mapped[j]->m_aLayout.append(int(j + 1));
}
