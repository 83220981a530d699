// A copy's per-node work: appending a node to the transfer buffer and closing it.
#pragma once

#include "outline/node.h"
#include "storage/transfer_format.h"

int AppendNodeToTransfer(TransferBuffer& buffer, NodeRecord* node, LONG depth, bool hasChildren);
void EndTransferNode(TransferBuffer& buffer);
