package com.orvex.sdk.velm;

import java.io.IOException;
import java.nio.channels.FileChannel;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.nio.file.StandardOpenOption;
import java.security.MessageDigest;
import java.security.NoSuchAlgorithmException;
import java.util.UUID;

/** Files as the desktop host keeps them: crash-safe writes with a ".bak" of the previous version. */
final class StandInFiles {
    private StandInFiles() {}

    static String read(Path path) {
        for (Path candidate : new Path[] {path, backup(path)}) {
            try {
                return new String(Files.readAllBytes(candidate), StandardCharsets.UTF_8);
            } catch (IOException e) {
                // try the backup
            }
        }
        return null;
    }

    static void write(Path path, String text) throws IOException {
        Files.createDirectories(path.toAbsolutePath().getParent());
        Path temp = path.resolveSibling(path.getFileName() + ".tmp");
        try (FileChannel out = FileChannel.open(temp, StandardOpenOption.CREATE, StandardOpenOption.WRITE,
                StandardOpenOption.TRUNCATE_EXISTING)) {
            out.write(java.nio.ByteBuffer.wrap(text.getBytes(StandardCharsets.UTF_8)));
            out.force(true);
        }
        if (Files.exists(path)) Files.copy(path, backup(path), StandardCopyOption.REPLACE_EXISTING);
        Files.move(temp, path, StandardCopyOption.REPLACE_EXISTING, StandardCopyOption.ATOMIC_MOVE);
    }

    static Path backup(Path path) {
        return path.resolveSibling(path.getFileName() + ".bak");
    }

    /** A player's key in file names: SHA-256 of the id, upper-case hex. */
    static String playerKey(String player) {
        try {
            byte[] digest = MessageDigest.getInstance("SHA-256").digest(player.getBytes(StandardCharsets.UTF_8));
            StringBuilder hex = new StringBuilder();
            for (byte b : digest) hex.append(String.format("%02X", b & 0xff));
            return hex.toString();
        } catch (NoSuchAlgorithmException e) {
            throw new IllegalStateException(e);
        }
    }

    static String newGuid() {
        return UUID.randomUUID().toString().replace("-", "");
    }
}
