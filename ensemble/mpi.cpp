/*
 * Carries Message values between ranks over MPI_COMM_WORLD and tells from environment variables,
 * before MPI_Init, whether MPI is in play. Sending packs the member id and payload into one byte
 * buffer and puts the kind in the MPI tag. Both receivers probe first, so that Unpack knows size,
 * source and tag of the waiting message before it allocates a buffer. StartMpi has to come before
 * any send, receive or poll, and FinishMpi after the last one.
 */
#include "ensemble/mpi.h"

#include <mpi.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const char* const kLaunchVariables[] = {"OMPI_COMM_WORLD_SIZE", "PMIX_RANK", "PMI_RANK", "PMI_SIZE"};
// SLURM_PROCID gives a rank but is no sign of a launch, so with that variable alone
// RankFromEnvironment answers 0.
const char* const kRankVariables[] = {"OMPI_COMM_WORLD_RANK", "PMIX_RANK", "PMI_RANK", "SLURM_PROCID"};

// A message on the wire: the member id, then the payload; the tag is the kind.
std::vector<char> Pack(const Message& message) {
  std::vector<char> bytes(sizeof(int64_t) + message.payload.size());
  std::memcpy(bytes.data(), &message.member, sizeof(int64_t));
  std::memcpy(bytes.data() + sizeof(int64_t), message.payload.data(), message.payload.size());
  return bytes;
}

int Unpack(const MPI_Status& status, Message& message) {
  int count = 0;
  MPI_Get_count(&status, MPI_CHAR, &count);
  // At least 8 bytes, so a message too short for the id is still received, and so leaves the
  // queue, before the length check below refuses it.
  std::vector<char> bytes(static_cast<size_t>(count < 8 ? 8 : count));
  MPI_Recv(bytes.data(), count, MPI_CHAR, status.MPI_SOURCE, status.MPI_TAG, MPI_COMM_WORLD,
           MPI_STATUS_IGNORE);
  if (count < static_cast<int>(sizeof(int64_t))) return 0;
  message.kind = static_cast<uint32_t>(status.MPI_TAG);
  std::memcpy(&message.member, bytes.data(), sizeof(int64_t));
  message.payload.assign(bytes.data() + sizeof(int64_t), static_cast<size_t>(count) - sizeof(int64_t));
  return 1;
}

}  // namespace

int LaunchedByMpi() {
  for (const char* name : kLaunchVariables)
    if (std::getenv(name)) return 1;
  return 0;
}

int RankFromEnvironment() {
  if (!LaunchedByMpi()) return 0;
  for (const char* name : kRankVariables)
    if (const char* value = std::getenv(name)) return std::atoi(value);
  return 0;
}

int StartMpi(int* argc, char*** argv, int* rank, int* size) {
  if (MPI_Init(argc, argv) != MPI_SUCCESS) return 0;
  MPI_Comm_rank(MPI_COMM_WORLD, rank);
  MPI_Comm_size(MPI_COMM_WORLD, size);
  return 1;
}

void FinishMpi() { MPI_Finalize(); }

void AbortMpi(int status) { MPI_Abort(MPI_COMM_WORLD, status); }

int SendMpiMessage(int rank, const Message& message) {
  std::vector<char> bytes = Pack(message);
  // MPI_Send returns only when the buffer may be reused, so bytes can go out of scope right after
  // it.
  return MPI_Send(bytes.data(), static_cast<int>(bytes.size()), MPI_CHAR, rank,
                  static_cast<int>(message.kind), MPI_COMM_WORLD) == MPI_SUCCESS;
}

int ReceiveMpiMessage(int from, Message& message) {
  MPI_Status status;
  if (MPI_Probe(from, MPI_ANY_TAG, MPI_COMM_WORLD, &status) != MPI_SUCCESS) return 0;
  return Unpack(status, message);
}

int PollMpiMessage(Message& message, int* rank) {
  int flag = 0;
  MPI_Status status;
  MPI_Iprobe(MPI_ANY_SOURCE, MPI_ANY_TAG, MPI_COMM_WORLD, &flag, &status);
  if (!flag) return 0;
  *rank = status.MPI_SOURCE;
  return Unpack(status, message);
}
