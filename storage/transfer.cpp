/*
 * Gathers a node's fields into plain data first, then leaves layout and memory to the transfer
 * format code.
 */
#include "storage/transfer.h"

#include "storage/tree_walk.h"

int AppendNodeToTransfer(TransferBuffer& buffer, NodeRecord* node, LONG depth, bool hasChildren)
{
    NodeFields fields = NodeFieldsOf(node, depth, hasChildren);
    return AppendTransferNode(buffer, fields);
}

void EndTransferNode(TransferBuffer& buffer)
{
    WriteTransferEnd(buffer);
}
