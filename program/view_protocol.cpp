/*
 * Forwards each statistics call to the matching function of one stored listener. A function left
 * null turns its call into nothing, so callers need not know whether a listener was registered.
 */
#include "program/view_protocol.h"

namespace {

StatisticsListener g_statistics;

}  // namespace

void SetStatisticsListener(const StatisticsListener& listener)
{
    g_statistics = listener;
}

void StatisticsShowNode(NodeRecord* node)
{
    if (g_statistics.show)
        g_statistics.show(node);
}

void StatisticsNodeChanged(NodeRecord* node)
{
    if (g_statistics.changed)
        g_statistics.changed(node);
}

void StatisticsNodeGone(NodeRecord* node)
{
    if (g_statistics.gone)
        g_statistics.gone(node);
}

void ShowStatisticsWindow(BOOL shown)
{
    if (g_statistics.showWindow)
        g_statistics.showWindow(shown);
}
