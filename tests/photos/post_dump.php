<?php
// A stand-in for the dealer's upload script: keeps the file under its base name in
// upload/foto/ beside this folder, with what the request said about it, and answers 200; a
// request without a file is answered 400.
$file = $_FILES['File1'] ?? null;
if ($file === null || $file['error'] !== UPLOAD_ERR_OK) {
    http_response_code(400);
    echo "nessun file\n";
    exit;
}
$folder = dirname(__DIR__) . '/upload/foto/';
$name = basename(str_replace('\\', '/', $file['name']));
if (!move_uploaded_file($file['tmp_name'], $folder . $name)) {
    http_response_code(500);
    echo "non salvato\n";
    exit;
}
file_put_contents($folder . $name . '.txt',
    "name=" . $file['name'] . "\ntype=" . $file['type'] . "\nField1=" . ($_POST['Field1'] ?? '') . "\n");
echo "OK " . $name . "\n";
